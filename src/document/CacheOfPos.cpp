#include "document/CacheOfPos.h"
