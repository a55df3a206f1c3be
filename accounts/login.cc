#include "accounts/login.h"
