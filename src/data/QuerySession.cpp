#include "QuerySession.h"
