/*
 * Builds the camera choice dialog: a combo of the listed cameras followed by a last "禁用" row, a
 * live preview of the selected camera, and a button that opens a dialog of that camera's driver
 * controls. m_listed mirrors the combo's camera rows in order, so any combo index below its size
 * names m_listed at that index. The preview runs only while the dialog is shown: showEvent starts
 * it, selection and list changes restart it, and hideEvent or the destructor stop it. "确定" stores
 * the choice through CameraChoice; "取消" stores nothing.
 */
#include "TfrmVideoWizzard.h"

#include "CameraChoice.h"
#include "Letterbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

using Video::CameraControl;

VideoPreview::VideoPreview(QWidget* parent) : QWidget(parent), m_sink(new QVideoSink(this))
{
    // This attribute tells Qt not to erase the background before paintEvent, so each paint must
    // cover the whole widget rect itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
        // Each new frame from the sink replaces the held picture as a QImage and schedules a
        // repaint; the sink is a child of this widget and is destroyed with it.
        m_picture = frame.toImage();
        update();
    });
}

void VideoPreview::clear()
{
    m_picture = QImage();
    update();
}

void VideoPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLetterboxed(painter, rect(), m_picture);
}

TfrmCameraControls::TfrmCameraControls(const QList<CameraControl>& controls,
                                       Video::CameraControls& access, const QString& cameraId,
                                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCameraControls"));
    setWindowTitle(QStringLiteral("画质调节"));
    // The dialog deletes itself when closed, and its write lambdas hold access by reference, so
    // access must outlive every open controls dialog.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* form = new QFormLayout;
    for (const CameraControl& control : controls) {
        // Failures to write are the driver's; the control stays where it was moved.
        const auto write = [&access, cameraId, id = control.id](int value) {
            access.set(cameraId, id, value);
        };
        QWidget* field = nullptr;
        switch (control.kind) {
        case CameraControl::Kind::Integer: {
            auto* slider = new QSlider(Qt::Horizontal, this);
            slider->setRange(control.minimum, control.maximum);
            slider->setSingleStep(control.step);
            const int64_t range = int64_t(control.maximum) - control.minimum;
            // The page step is a tenth of the range but never less than one step. It is computed
            // in 64 bits so that maximum minus minimum cannot overflow: minimum -255, maximum 255
            // and step 1 give range 510 and page step 51.
            slider->setPageStep(static_cast<int>(std::max<int64_t>(control.step, range / 10)));
            slider->setValue(control.value);
            // The connection is made after setValue, so the initial value is not written back to
            // the driver.
            connect(slider, &QSlider::valueChanged, this, write);
            field = slider;
            break;
        }
        case CameraControl::Kind::Boolean: {
            auto* box = new QCheckBox(this);
            box->setChecked(control.value != 0);
            connect(box, &QCheckBox::toggled, this, [write](bool on) { write(on ? 1 : 0); });
            field = box;
            break;
        }
        case CameraControl::Kind::Menu: {
            auto* list = new QComboBox(this);
            for (const auto& [value, text] : control.items) {
                list->addItem(text, value);
                if (value == control.value)
                    list->setCurrentIndex(list->count() - 1);
            }
            // The connection is made after the current index is chosen; the value written is the
            // item's stored value, not its index.
            connect(list, &QComboBox::currentIndexChanged, this,
                    [list, write](int index) { write(list->itemData(index).toInt()); });
            field = list;
            break;
        }
        }
        field->setObjectName(control.name);
        field->setMinimumWidth(200);
        form->addRow(control.name, field);
    }
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(close, 0, Qt::AlignRight);
}

TfrmVideoWizzard::TfrmVideoWizzard(Video::Cameras& cameras, Video::CameraControls& controls,
                                   QString settingsPath, QWidget* parent)
    : QDialog(parent), m_cameras(cameras), m_controls(controls),
      m_settingsPath(std::move(settingsPath))
{
    setObjectName(QStringLiteral("frmVideoWizzard"));
    setWindowTitle(QStringLiteral("视频设备"));
    setFixedSize(340, 291);

    lblSelect = new QLabel(QStringLiteral("请选择您的视频设备"), this);
    lblSelect->setGeometry(12, 10, 200, 20);
    cbDevice = new QComboBox(this);
    cbDevice->setGeometry(12, 34, 316, 24);
    pnlPreview = new VideoPreview(this);
    pnlPreview->setGeometry(12, 68, 200, 150);
    lblHint = new QLabel(QStringLiteral("提示：你可以通过\n画质调节优化图像\n质量，调节完成后\n"
                                        "需要重新进入聊天\n室才能生效。"),
                         this);
    lblHint->setGeometry(222, 68, 110, 100);
    lblHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    btnAdjust = new QPushButton(QStringLiteral("画质调节"), this);
    btnAdjust->setGeometry(222, 193, 106, 25);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setGeometry(168, 254, 76, 25);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setGeometry(252, 254, 76, 25);

    m_listed = m_cameras.list();
    const int stored = CameraChoice::FromFile(m_settingsPath, static_cast<int>(m_listed.size()));
    // Indexing m_listed relies on FromFile, given the camera count, returning either Disabled or
    // an index below that count; that camera is then reselected by its id.
    listCameras(stored == CameraChoice::Disabled ? QString() : m_listed[stored].id);

    connect(cbDevice, &QComboBox::currentIndexChanged, this, [this] {
        btnAdjust->setEnabled(choice() != CameraChoice::Disabled);
        if (isVisible())
            preview();
    });
    // A camera plugged in or out: the list follows, the choice stays.
    connect(&m_cameras, &Video::Cameras::listChanged, this, [this] {
        // The id, not the index, carries the choice across the refill. If the camera is gone, the
        // selection falls to "禁用" and the preview is restarted, which leaves it stopped.
        const QString before = selectedId();
        m_listed = m_cameras.list();
        listCameras(before);
        if (isVisible() && selectedId() != before)
            preview();
    });
    connect(&m_cameras, &Video::Cameras::previewFailed, pnlPreview, &VideoPreview::clear);
    connect(btnAdjust, &QPushButton::clicked, this, &TfrmVideoWizzard::adjust);
    connect(btnOk, &QPushButton::clicked, this, [this] {
        // Only this button stores the choice; Cancel and closing the window leave the settings
        // file untouched.
        CameraChoice::Store(choice(), m_settingsPath);
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmVideoWizzard::~TfrmVideoWizzard()
{
    if (isVisible())
        m_cameras.stopPreview(); // this dialog's preview
}

int TfrmVideoWizzard::choice() const
{
    const int index = cbDevice->currentIndex();
    // The "禁用" row sits at index m_listed.size() and an empty combo gives -1, and both map to
    // Disabled. With two cameras, indices 0 and 1 are cameras and 2 is Disabled.
    return index >= 0 && index < m_listed.size() ? index : CameraChoice::Disabled;
}

void TfrmVideoWizzard::listCameras(const QString& id)
{
    // Signals are blocked so that clearing and refilling emit no currentIndexChanged; each caller
    // decides for itself whether to restart the preview.
    const QSignalBlocker quiet(cbDevice);
    cbDevice->clear();
    for (const Video::CameraInfo& camera : m_listed)
        cbDevice->addItem(camera.name, camera.id);
    cbDevice->addItem(QStringLiteral("禁用"));
    int selected = cbDevice->count() - 1;
    for (int i = 0; i < m_listed.size() && !id.isEmpty(); ++i) {
        if (m_listed[i].id == id)
            selected = i;
    }
    cbDevice->setCurrentIndex(selected);
    btnAdjust->setEnabled(choice() != CameraChoice::Disabled); // nothing to tune on "禁用"
}

QString TfrmVideoWizzard::selectedId() const
{
    const int index = choice();
    return index == CameraChoice::Disabled ? QString() : m_listed[index].id;
}

void TfrmVideoWizzard::preview()
{
    // Stopping first keeps at most one preview running, and clearing drops the old camera's last
    // frame. For "禁用" nothing is started, so the panel stays empty.
    m_cameras.stopPreview();
    pnlPreview->clear();
    const QString id = selectedId();
    if (!id.isEmpty())
        m_cameras.startPreview(id, pnlPreview->sink()); // a failure leaves no preview
}

void TfrmVideoWizzard::adjust()
{
    const QString id = selectedId();
    if (id.isEmpty())
        return;
    const QList<CameraControl> controls = m_controls.list(id);
    if (controls.isEmpty())
        return; // nothing to tune, or the driver cannot be asked
    // The controls dialog is a child of this one and deletes itself when closed, so no pointer to
    // it is kept.
    auto* dialog = new TfrmCameraControls(controls, m_controls, id, this);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

void TfrmVideoWizzard::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    preview();
}

void TfrmVideoWizzard::hideEvent(QHideEvent* event)
{
    m_cameras.stopPreview();
    pnlPreview->clear();
    QDialog::hideEvent(event);
}
