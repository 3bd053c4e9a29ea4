#include "FontStyle.h"
