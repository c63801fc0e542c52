#pragma once

#include <cstdint>

namespace Tessarin::Tools {

// A length with its unit, as a length-unit code (0 unknown, 1 micrometres, 2 millimetres, ...).
class Measurement {
public:
    Measurement() = default;
    Measurement(double value, int32_t units) : m_value(value), m_units(units) {}

    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }
    int32_t GetUnits() const { return m_units; }
    void SetUnits(int32_t units) { m_units = units; }

    bool operator==(const Measurement& o) const { return m_value == o.m_value && m_units == o.m_units; }

private:
    double m_value = 0.0;
    int32_t m_units = 0;
};

}  // namespace Tessarin::Tools
