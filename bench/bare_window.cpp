// The yardstick for the program's start-up figures: a bare Qt 6 frameless
// window of the main window's size showing one image.

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

namespace {

class ImageWindow : public QWidget {
public:
    explicit ImageWindow(QImage image) : QWidget(nullptr, Qt::FramelessWindowHint), image_(std::move(image))
    {
        setWindowTitle(QStringLiteral("bare window"));
        setFixedSize(image_.size());
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, image_); }

private:
    QImage image_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QImage image(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    if (image.isNull()) {
        image = QImage(900, 600, QImage::Format_RGB888);
        image.fill(Qt::darkGray);
    }
    ImageWindow window(image);
    window.show();
    return QApplication::exec();
}
