#include <QApplication>
#include <QLabel>
#include <QMainWindow>

// Until the main window is built this opens an empty window with the main window's caption.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvex V 1.00"));

    QMainWindow window;
    window.setObjectName(QStringLiteral("TForm1"));
    window.setWindowTitle(QStringLiteral("Lumora V 1.10"));
    window.setMinimumSize(1000, 550);
    window.setMaximumSize(1580, 1000);
    window.resize(1200, 800);
    auto* label = new QLabel(QStringLiteral("Quorvex"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.show();
    return QApplication::exec();
}
