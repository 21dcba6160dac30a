// The whole window half of the class library.
#pragma once

#include "Classes.h"
#include "Controls.h"
#include "ErrorText.h"
#include "FormDescription.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "Scaling.h"
