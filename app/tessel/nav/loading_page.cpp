/*
 * Provides a page that centres one spinner on the theme's background, and the spinner itself. The
 * page reads the theme and hands a colour down to the spinner, which paints an arc at its current
 * angle. A looping animation, alive only between a show and a hide, moves that angle and asks for
 * a repaint at each step.
 */
#include "loading_page.h"

#include "app_timings.h"
#include "tessel/tessel_theme.h"
#include "tessel/ts_look.h"

#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace {

constexpr int kSpinnerSize = 50;
constexpr qreal kStrokeWidth = 4.0;

// Follows the theme: its background and the spinner's colour.
class LoadingPage : public QWidget, public TsLook
{
public:
    LoadingPage()
    {
        setObjectName(QStringLiteral("tsLoadingPage"));
        setAutoFillBackground(true);
        auto *layout = new QGridLayout(this);
        layout->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
        // Member initialisers run before this body, so m_spinner already exists when its colour is
        // set.
        applyLook();
    }

private:
    void applyLook() override
    {
        const TesselTheme &theme = TesselTheme::of(this);
        QPalette background = palette();
        background.setColor(QPalette::Window, theme.primaryBackground());
        setPalette(background);
        m_spinner->setColor(theme.primary());
    }

    TsLoadingSpinner *m_spinner = new TsLoadingSpinner(this);
};

} // namespace

TsLoadingSpinner::TsLoadingSpinner(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("tsLoadingSpinner"));
    setFixedSize(kSpinnerSize, kSpinnerSize);
}

void TsLoadingSpinner::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// Qt counts arc angles counter-clockwise, so the angle is negated to turn the ring clockwise: at
// 90 the arc starts at -1440 sixteenths.
void TsLoadingSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, kStrokeWidth);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // A pen is centred on its path, so half the stroke would fall outside the widget; with a width
    // of 4 the circle runs from 2 to 48 of the 50 pixels.
    const qreal inset = kStrokeWidth / 2;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Angles in sixteenths of a degree; a quarter-open ring.
    painter.drawArc(circle, int(-m_angle * 16), 270 * 16);
}

void TsLoadingSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // An animation that is already running is kept. With animations off none is made, and the arc
    // stands still.
    if (!appTimings().animationsEnabled || m_turn)
        return;
    m_turn = new QVariantAnimation(this);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    m_turn->setDuration(appTimings().spinnerTurnMs);
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toReal();
        update();
    });
    m_turn->start();
}

void TsLoadingSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Deleting the animation ends the repaints of a hidden spinner, and the null pointer lets the
    // next show make a new one.
    delete m_turn;
    m_turn = nullptr;
}

QWidget *createLoadingPage()
{
    return new LoadingPage();
}
