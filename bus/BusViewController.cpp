#include "bus/BusViewController.h"
