// The program's version and maker, in one place: the caption's "Ver" text, the version box, the
// executables' version resources (the resource scripts include this file as well) and the
// packages (the release build reads the definitions below by name).
#pragma once

#define QUILLAMOR_VERSION_MAJOR 1
#define QUILLAMOR_VERSION_MINOR 03

#define QUILLAMOR_STRINGIFY_(x) #x
#define QUILLAMOR_STRINGIFY(x) QUILLAMOR_STRINGIFY_(x)

// "1.03"
#define QUILLAMOR_VERSION_TEXT QUILLAMOR_STRINGIFY(QUILLAMOR_VERSION_MAJOR) "." QUILLAMOR_STRINGIFY(QUILLAMOR_VERSION_MINOR)

// The maker's notice (the version box's notice line and the copyright of the version resources),
// home page and mail address (the Help menu hands both to the shell exactly as they stand).
#define QUILLAMOR_NOTICE_TEXT "Copyright (C) Tessavin"
#define QUILLAMOR_HOME_PAGE "www.example.com/tessavin/"
#define QUILLAMOR_MAIL_ADDRESS "support@example.com"
