#pragma once
// The OpenGL 3.3 core declarations for the OpenGL backend's own files.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
