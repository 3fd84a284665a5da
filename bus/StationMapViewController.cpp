#include "bus/StationMapViewController.h"
