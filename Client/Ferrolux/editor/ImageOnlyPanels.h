/*
 * Ties model names to background pictures by subclassing EquipComp and adding nothing but a
 * constructor. That constructor hands the session, the unit and the class's own backgroundFile to
 * the base, which does all the work. No class here holds state or overrides anything, so a change
 * of behaviour belongs in EquipComp and reaches all of them.
 */
#pragma once

#include "panels/framework/EquipComp.h"

/*  The models without remote controls: each shows its picture and nothing else. Every one
    is a class of its own (named like its model) that behaves exactly as EquipComp on its
    fixed background. Message thread.
*/

class LYNX_LOOP : public EquipComp
{
public:
    /* Static, so it can be passed to the base constructor, which runs before any non-static member
       is initialised. Code that knows only the type can also read the path without building a
       panel. */
    static constexpr auto backgroundFile = "LYNX_LOOP/lynx_bg.png";
    /* unit is moved on to the base and may be empty afterwards, so code added to this body must
       not read it. */
    LYNX_LOOP (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class AA_LOOP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "AA_LOOP/orion32hd_10mx_bg.jpg";
    AA_LOOP (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class AA_ORION : public EquipComp
{
public:
    /* Same file name as AA_LOOP's picture but in a folder of its own: replacing one leaves the
       other as it was. */
    static constexpr auto backgroundFile = "AA_ORION/orion32hd_10mx_bg.jpg";
    AA_ORION (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class AA_GAL : public EquipComp
{
public:
    static constexpr auto backgroundFile = "AA_GAL/galaxy64_bg.jpg";
    AA_GAL (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class EU_LOOP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "EU_LOOP/euphonix_bg.jpg";
    EU_LOOP (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class FR_LOOP : public EquipComp
{
public:
    static constexpr auto backgroundFile = "FR_LOOP/focusrite_bg.jpg";
    FR_LOOP (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class MY_ADDA : public EquipComp
{
public:
    static constexpr auto backgroundFile = "MY_ADDA/mytek_bg.jpg";
    MY_ADDA (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class WAVES_L2 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "WAVES_L2/l2_ultramaximizer.jpg";
    WAVES_L2 (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class PAC_MICRO : public EquipComp
{
public:
    static constexpr auto backgroundFile = "PAC_MICRO/pacific_hdcd.jpg";
    PAC_MICRO (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};

class DOL_A361 : public EquipComp
{
public:
    static constexpr auto backgroundFile = "DOL_A361/dolby_a_bg.jpg";
    DOL_A361 (Session& session, std::shared_ptr<Equip> unit) : EquipComp (session, std::move (unit), backgroundFile) {}
};
