// The program's version, in one place: the caption's "Ver" text, the version box and the
// executable's version resource (the resource script includes this file as well).
#pragma once

#define QUILLAMOR_VERSION_MAJOR 1
#define QUILLAMOR_VERSION_MINOR 03

#define QUILLAMOR_STRINGIFY_(x) #x
#define QUILLAMOR_STRINGIFY(x) QUILLAMOR_STRINGIFY_(x)

// "1.03"
#define QUILLAMOR_VERSION_TEXT QUILLAMOR_STRINGIFY(QUILLAMOR_VERSION_MAJOR) "." QUILLAMOR_STRINGIFY(QUILLAMOR_VERSION_MINOR)
