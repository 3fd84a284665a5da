#include "bus/EleStationView.h"
