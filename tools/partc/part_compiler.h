#pragma once
// partc's compiler: a readable text description of particle emitters in, the data of one 'PART'
// asset entry out (the bytes the archive writer stores after the entry's block header).
//
// The text is a list of emitters, one property a line; a '#' at the start of a line or after a
// blank starts a comment:
//
//   emitter
//     mode additive                      alpha-test | additive | blend
//     screen-constant                    size stays constant on screen (flag 0x100)
//     drift-offset                       drift is an offset, not a step (flag 0x200)
//     marked                             flag 0x400
//     gravity on                         on | off
//     texture 0 0000abcd-00000000-00000000-00000001    list 1, slots 0..15, Guid words 0..3 in hex
//     texture 1 name:fx/spark#           or the Guid astpack gives the named entry
//     texture2 0 ...                     list 2
//     limit 40                           total particles over the emitter's life, 0 = none
//     lifetime 0.5 + random(0, 0.25)     a property is one term or the sum of two
//     rate 200
//     max-live 40
//     offset.x 0    offset.y 0    offset.z 0   (one a line)
//     speed.x ...   speed.y ...   speed.z ...
//     age 0
//     size linear(4, 8)
//     alpha 1   red 1   green 1   blue 1
//     acceleration 0
//     drift.x ...   drift.y ...   drift.z ...
//     texture-index linear(0, 10)
//   end
//
// Terms: a number (constant), zero, linear(a, b) = a + b*t, clock2(a, b) = a + b*t2,
// min(a, b, c) = a + b*t but at most c, max(a, b, c) = a + b*t but at least c,
// random(a, b) between a and b, power(a, b) = +/- a * u^b with u random in 0..1,
// sine(a, b, c) = a * sin(b + c*t). t is the emitter's clock for lifetime, rate, max-live,
// offsets, speeds and age, and the particle's age for the others.
//
// Defaults of a new emitter: mode alpha-test, lifetime 1, max-live 100, size 1, colour 1 (opaque
// white); everything else 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools::partc {

// Compiles the text. On failure returns false with a message naming the line.
bool CompilePartText(std::string_view text, std::vector<std::uint8_t>& out, std::string& error);

} // namespace tools::partc
