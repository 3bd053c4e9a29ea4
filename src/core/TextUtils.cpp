#include "TextUtils.h"
// Implemented by the text-functions work.
