#include "bus/EleStationViewController.h"

void EleStationViewController::setIsSecond(bool b) {
    isSecond_ = b;
    if (b) isFirst_ = true;
}
