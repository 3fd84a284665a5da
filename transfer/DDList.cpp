#include "transfer/DDList.h"
