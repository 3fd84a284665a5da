#include "transfer/PlanListViewController.h"
