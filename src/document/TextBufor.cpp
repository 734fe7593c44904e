#include "document/TextBufor.h"
