#include "bus/StationListViewController.h"
