// The same checks as C++.
#include "host/header_32bit.c"
