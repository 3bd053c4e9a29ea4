#include "Query.h"
