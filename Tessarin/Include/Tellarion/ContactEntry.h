#pragma once

#include <cstdint>
#include <string>

namespace Tessarin::Tellarion {

// One contact of the sharing service as the transfer screen keeps it: the fields of a service contact record and
// the id the address book files it under (-1 while it is in no book). The texts come from the service as they
// stand; nothing here trusts their length or encoding.
class ContactEntry {
public:
    ContactEntry() = default;

    void Clear();

    // Two entries describe the same person when names, institution and e-mail agree exactly; UID, PCO and id take
    // no part.
    bool operator==(const ContactEntry& other) const;

    void SetName(const std::string& firstName, const std::string& lastName);
    void SetEmail(const std::string& email) { m_email = email; }
    void SetInstitution(const std::string& institution) { m_institution = institution; }
    void SetUID(const std::string& uid) { m_uid = uid; }
    // Kept and copied only: the book never shows, compares or sends it.
    void SetPCO(const std::string& pco) { m_pco = pco; }
    void SetID(int32_t id) { m_id = id; }

    const std::string& GetFirstName() const { return m_firstName; }
    const std::string& GetLastName() const { return m_lastName; }
    const std::string& GetEmail() const { return m_email; }
    const std::string& GetInstitution() const { return m_institution; }
    const std::string& GetUID() const { return m_uid; }
    const std::string& GetPCO() const { return m_pco; }
    int32_t GetID() const { return m_id; }

    // "First Last, Institution"; without an institution "First Last (email)"; without both "First Last". The
    // blank between the names stays when a name is empty.
    std::string GetDisplayText() const;

private:
    std::string m_firstName;
    std::string m_lastName;
    std::string m_email;
    std::string m_institution;
    std::string m_uid;
    std::string m_pco;
    int32_t m_id = -1;
};

}  // namespace Tessarin::Tellarion
