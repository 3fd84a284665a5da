#include "more/SubwayViewController.h"
