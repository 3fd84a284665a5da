/*
 * Loads its layout file, then sets the uniform back button and the title.
 */
#include "more/SupportViewController.h"

#include "util/ViewControllerHelpers.h"

void SupportViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    setTitle("软件支持");
}
