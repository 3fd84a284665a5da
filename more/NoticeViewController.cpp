#include "more/NoticeViewController.h"
