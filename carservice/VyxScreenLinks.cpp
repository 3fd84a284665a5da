/*
 * Each link is a function-local static made on first call, so installer and callers share one
 * object.
 */
#include "carservice/VyxScreenLinks.h"

VyxScreenLinks::CarScreen& VyxScreenLinks::carDetail() {
    static CarScreen link;
    return link;
}

VyxScreenLinks::PlainScreen& VyxScreenLinks::records() {
    static PlainScreen link;
    return link;
}

VyxScreenLinks::PlainScreen& VyxScreenLinks::registration() {
    static PlainScreen link;
    return link;
}
