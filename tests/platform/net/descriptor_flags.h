#pragma once
// What the tests need to know about a socket that the socket calls themselves do not tell.

bool IsNonBlockingDescriptor(int fd);
