#include "DefaultSettings.h"
