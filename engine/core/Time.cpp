/*
 * Advances both clocks: 0.02 real seconds at scale 0.5 add 0.01 to m_time.
 */
#include "engine/core/Time.h"

namespace engine {

void Time::Advance(double realSeconds) {
    m_unscaledDelta = realSeconds;
    m_delta = realSeconds * m_timeScale;
    m_time += m_delta;
    m_realTime += realSeconds;
    ++m_frame;
}

}  // namespace engine
