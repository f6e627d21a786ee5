// The platform's ODBC headers, for the database layer: the Windows ones need
// <windows.h> before them. The database layer calls the plain ODBC names
// only, never the A- or W-suffixed ones.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif

#include <sql.h>
#include <sqlext.h>
