// The camera in a desktop's window: the pictures of the pictures folder as thumbnails,
// a file dropped on the window, the shutter and the cancel, and the console's `camera`
// beside them, all reaching the picker's delegate once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/Driver.h"
#include "kit/services/ImagePickerController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Window.h"
#include "support/Patience.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;
using namespace kit::services;

namespace {

struct Answers : ImagePickerControllerDelegate {
    std::vector<ImagePtr> photos;
    int cancels = 0;
    void didFinishPickingMedia(ImagePickerController& picker, const PickedMedia& media) override {
        photos.push_back(media.originalImage);
        picker.dismissViewController(false);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        picker.dismissViewController(false);
    }
};

const Color kRed = Color::rgb255(255, 0, 0);
const Color kBlue = Color::rgb255(0, 0, 255);

// A wide picture: the left half red, the right half blue.
std::shared_ptr<Image> halves(Size size) {
    return GraphicsContext::render(size, 1, [&](GraphicsContext& g) {
        g.setFillColor(kRed);
        g.fillRect({0, 0, size.width / 2, size.height});
        g.setFillColor(kBlue);
        g.fillRect({size.width / 2, 0, size.width / 2, size.height});
    });
}

// A JPEG with an EXIF block saying how the camera was held (6: turned a quarter to the
// right, as a phone held upright records its sideways sensor).
std::string jpegWithExifOrientation(const Image& image, uint16_t orientation) {
    std::string jpeg = image.toJPEG(0.9);
    std::string tiff("II*\0\x08\0\0\0", 8);
    tiff += std::string("\x01\0", 2);                                       // one entry
    tiff += std::string("\x12\x01\x03\0\x01\0\0\0", 8);                      // 0x0112, SHORT, 1
    tiff += std::string{char(orientation & 0xff), char(orientation >> 8), 0, 0};
    tiff += std::string(4, '\0');                                           // no next IFD
    std::string app1 = std::string("Exif\0\0", 6) + tiff;
    const size_t length = app1.size() + 2;
    std::string segment = std::string("\xff\xe1", 2) + char(length >> 8) + char(length & 0xff) + app1;
    return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

class CameraPickerTest : public testing_support::WorldTest<testing_support::UiState, testing_support::ServicesState> {
protected:
    void SetUp() override {
        window = make<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        paths::createDirectories(folder);
        ImagePickerController::setPicturesFolder(folder);
    }

    // Written `age` seconds into the past, so that the order by time is known.
    std::string write(const std::string& name, const std::string& bytes, int age) {
        const std::string path = paths::join(folder, name);
        EXPECT_TRUE(paths::writeFileAtomically(path, bytes));
        const struct timespec when[2] = {{1700000000 - age, 0}, {1700000000 - age, 0}};
        utimensat(AT_FDCWD, path.c_str(), when, 0);
        return path;
    }

    std::shared_ptr<ImagePickerController> present() {
        auto picker = make<ImagePickerController>();
        picker->setSourceType(ImagePickerController::SourceType::Camera);
        picker->setDelegate(answers);
        root->presentViewController(picker, false);
        settle();
        return picker;
    }

    // Thumbnails and the shutter's photo are decoded off the main thread.
    void settle() {
        ASSERT_TRUE(RunLoop::main().runUntil([] { return !ImagePickerController::anyBusy(); },
                                             testing_support::kPatience));
    }

    // The button the rider sees by that text: its title, or the name under a picture.
    std::shared_ptr<Button> button(const std::string& what) {
        for (auto view = driver.find(what); view; view = view->superview())
            if (auto found = std::dynamic_pointer_cast<Button>(view)) return found;
        return nullptr;
    }

    Driver driver{[] { return make<ApplicationDelegate>(); }};
    std::shared_ptr<ViewController> root = make<ViewController>();
    std::shared_ptr<Window> window;
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
    const std::string folder = paths::join(paths::temporary(), "pictures");
};

}  // namespace

TEST_F(CameraPickerTest, OffersThePicturesNewestFirstAndTakesTheChosenOneAsTheFileHoldsIt) {
    write("old.png", halves({40, 20})->toPNG(), 300);
    write("held.JPG", jpegWithExifOrientation(*halves({40, 20}), 6), 100);
    write("notes.txt", "not a picture", 0);
    write("broken.png", "\x89PNG\r\n\x1a\n and then nothing", 200);
    auto picker = present();

    EXPECT_EQ(picker->pictures(), (std::vector<std::string>{folder + "/held.JPG", folder + "/broken.png",
                                                            folder + "/old.png"}));
    // A file named like a picture that holds none cannot be chosen.
    auto broken = button("broken.png");
    ASSERT_NE(broken, nullptr);
    EXPECT_FALSE(broken->isEnabled());
    EXPECT_EQ(broken->currentTitle(), "?");

    // The thumbnail stands as the camera was held: the left half of the sensor's
    // picture (red) is its top.
    auto held = button("held.JPG");
    ASSERT_NE(held, nullptr);
    ImagePtr thumbnail = held->backgroundImage(ControlStateNormal);
    ASSERT_NE(thumbnail, nullptr);
    const int w = thumbnail->pixelWidth(), h = thumbnail->pixelHeight();
    EXPECT_EQ(w, int(held->bounds().size.width * Device::current().scale));
    EXPECT_EQ(thumbnail->pixel(w / 2, h / 5).r > 0.8 && thumbnail->pixel(w / 2, h / 5).b < 0.2, true);
    EXPECT_EQ(thumbnail->pixel(w / 2, h * 4 / 5).b > 0.8 && thumbnail->pixel(w / 2, h * 4 / 5).r < 0.2, true);

    // Nothing chosen, nothing to shoot.
    auto shutter = button("快门");
    ASSERT_NE(shutter, nullptr);
    EXPECT_FALSE(shutter->isEnabled());
    EXPECT_TRUE(driver.tap("held.JPG").ok);
    EXPECT_EQ(picker->chosenPicture(), folder + "/held.JPG");
    EXPECT_TRUE(shutter->isEnabled());
    EXPECT_TRUE(driver.tap("快门").ok);
    settle();

    ASSERT_EQ(answers->photos.size(), 1u);
    EXPECT_EQ(answers->photos[0]->orientation(), ImageOrientation::Right);
    EXPECT_EQ(answers->photos[0]->size(), Size(20, 40));
    EXPECT_EQ(answers->cancels, 0);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(CameraPickerTest, SaysSoWithoutPicturesAndStillTakesTheConsolesFile) {
    const std::string photo = paths::join(paths::temporary(), "photo.png");
    ASSERT_TRUE(halves({40, 20})->writePNG(photo));
    auto picker = present();

    EXPECT_TRUE(picker->pictures().empty());
    const std::string screen = driver.screenText();
    EXPECT_NE(screen.find("没有照片"), std::string::npos) << screen;
    EXPECT_FALSE(button("快门")->isEnabled());

    EXPECT_EQ(driver.runCommand("camera " + photo + " left"), "ok");
    ASSERT_EQ(answers->photos.size(), 1u);
    EXPECT_EQ(answers->photos[0]->orientation(), ImageOrientation::Left);

    // Cancelled by its button, the next picker answers once more and only once.
    present();
    EXPECT_TRUE(driver.tap("取消").ok);
    EXPECT_EQ(answers->cancels, 1);
    EXPECT_EQ(driver.runCommand("camera cancel"), "error: no camera on screen");
}

TEST_F(CameraPickerTest, AFileDroppedOnTheWindowIsOfferedFirstAndChosen) {
    write("old.png", halves({40, 20})->toPNG(), 100);
    const std::string dropped = paths::join(paths::temporary(), "dropped.jpeg");
    ASSERT_TRUE(paths::writeFileAtomically(dropped, halves({30, 10})->toJPEG(0.9)));
    const std::string text = paths::join(paths::temporary(), "dropped.png");
    ASSERT_TRUE(paths::writeFileAtomically(text, "a text that only says it is a picture"));

    EXPECT_FALSE(ImagePickerController::offerFile(dropped)) << "no camera on screen";
    auto picker = present();
    EXPECT_FALSE(ImagePickerController::offerFile(text));
    EXPECT_FALSE(ImagePickerController::offerFile(paths::join(folder, "gone.png")));
    ASSERT_TRUE(ImagePickerController::offerFile(dropped));
    settle();

    EXPECT_EQ(picker->pictures(), (std::vector<std::string>{dropped, folder + "/old.png"}));
    EXPECT_EQ(picker->chosenPicture(), dropped);
    EXPECT_NE(button("dropped.jpeg")->backgroundImage(ControlStateNormal), nullptr);
    // Dropped again: still one entry.
    ASSERT_TRUE(ImagePickerController::offerFile(dropped));
    EXPECT_EQ(picker->pictures().size(), 2u);

    EXPECT_TRUE(driver.tap("快门").ok);
    settle();
    ASSERT_EQ(answers->photos.size(), 1u);
    EXPECT_EQ(answers->photos[0]->size(), Size(30, 10));
}
