#include "RegKeys.h"
