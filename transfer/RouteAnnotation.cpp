#include "transfer/RouteAnnotation.h"
