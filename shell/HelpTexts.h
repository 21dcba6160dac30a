// The constant texts of the Help menu: the maker's home page and mail address, handed to the
// shell exactly as they stand, and the notice line of the version box.
#pragma once

#include "Version.h"

namespace shell {

// A host name and a path ending in "/", with no scheme: the shell finds the browser for it.
inline constexpr char HpAddr[] = QUILLAMOR_HOME_PAGE;
inline constexpr char MailAddr[] = "mailto:" QUILLAMOR_MAIL_ADDRESS;
inline constexpr char NoticeStr[] = QUILLAMOR_NOTICE_TEXT;

// The version box's application text: the program's name and "Ver" directly followed by the
// version, no blank between them.
inline constexpr char kVersionPrefix[] = "Quillamor Ver";

}  // namespace shell
