#include "layout/MyString.h"
