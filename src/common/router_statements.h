// Every statement the uplink router runs, with "?" for each bound value, in
// the platform's dialect. Kept apart from the routing steps so that each text
// stays fixed for the life of its query object.
#pragma once

namespace veldar::router_sql {

// Task codes and dummy codes: one code bound.
inline constexpr const char* kTaskByCode =
    "select * from tsms_task t1 where upper(c_taskcode) = upper(?) and c_smstype = '1'";

inline constexpr const char* kTaskValidation =
    "select nvl(c_validate, '0') as c_validate from tsms_task"
    " where upper(c_taskcode) = upper(?) and c_smstype = '1'";

inline constexpr const char* kTaskValidationAnyType =
    "select nvl(c_validate, '0') as c_validate from tsms_task where upper(c_taskcode) = upper(?)";

inline constexpr const char* kHallTask =
    "select upper(trim(t1.c_taskcode)) as c_taskcode from tsms_task t1"
    " where t1.c_isuse = '1' and upper(t1.c_taskcode) = upper(?) and t1.c_ishall = '1'";

inline constexpr const char* kPlainDummy =
    "select c_taskcode, c_param from tsms_dummycode where upper(c_dummycode) = upper(?)"
    " and nvl(c_dummytype,'0') = '0' and c_isuse = '1'";

// Nothing bound.
inline constexpr const char* kPatternDummies =
    "select t1.l_dummysubtype, t1.c_taskcode, t1.c_param, t1.c_dummycode,"
    " length(t1.c_dummycode) as l_leng,t2.c_workflow"
    " from tsms_dummycode t1 ,tsms_task t2"
    " where t1.l_dummysubtype in (1, 2) and nvl(t1.c_isuse,'0') = '1'"
    " and nvl(t1.c_dummytype,'0') = '1' and t1.c_taskcode = t2.c_taskcode"
    " order by l_dummysubtype, l_leng desc";

// One number bound.
inline constexpr const char* kAccountCount = "select count(1) as l_count from taccoinfo where c_mobileno = ?";

// Codes that may stand glued to the text after them: task and hall codes
// before dummy codes, the longest first within each. Nothing bound.
inline constexpr const char* kSplitCandidates =
    "select c_code, l_leng, c_taskcode, l_order from ("
    " select upper(trim(t1.c_taskcode)) as c_code, lengthb(trim(t1.c_taskcode)) as l_leng,"
    " upper(trim(t1.c_taskcode)) as c_taskcode, 1 as l_order"
    " from tsms_task t1 where t1.c_smstype = '1' and nvl(t1.c_cutdistinguish, '1') = '1'"
    " union all"
    " select upper(trim(t1.c_dummycode)), lengthb(trim(t1.c_dummycode)), upper(trim(t1.c_taskcode)), 2"
    " from tsms_dummycode t1, tsms_task t2 where t1.c_isuse = '1' and nvl(t1.c_dummytype,'0') = '0'"
    " and t1.c_taskcode = t2.c_taskcode and nvl(t2.c_cutdistinguish, '1') = '1'"
    " union all"
    " select upper(trim(t1.c_taskcode)), lengthb(trim(t1.c_taskcode)), upper(trim(t1.c_taskcode)), 1"
    " from tsms_task t1 where t1.c_isuse = '1' and t1.c_ishall = '1'"
    " and nvl(t1.c_cutdistinguish, '1') = '1'"
    ") t order by l_order,l_leng desc";

// Halls. The sender's number.
inline constexpr const char* kHallState =
    "select t.l_hallid, t.l_curnode from tsms_hall_actionstate t where t.d_alivetime >= sysdate"
    " and t.c_commexit = '0' and trim(t.c_mobile) = substr(?, -11)";

// A hall id.
inline constexpr const char* kHallCutFlag =
    "select nvl(t1.c_cutdistinguish,'1') as c_cutdistinguish from tsms_task t1"
    " where t1.l_smsid =  ? and t1.c_isuse  =  '1'";

// The codes offered at a hall's root: the hall id six times. Both candidate
// statements answer c_taskcode and c_type first, read by position.
inline constexpr const char* kRootCandidates =
    "select  c_taskcode, c_type, l_leng from ("
    " select upper(trim(t.c_taskcode)) as c_taskcode, '0' as c_type,"
    " lengthb(trim(t.c_taskcode)) as l_leng"
    " from tsms_task t where t.l_smsid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_exitcode)) as c_taskcode, '0' as c_type,"
    " lengthb(trim(t.c_exitcode)) as l_leng"
    " from tsms_task t where t.l_smsid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_returncode)) as c_taskcode, '0' as c_type,"
    " lengthb(trim(t.c_returncode)) as l_leng"
    " from tsms_task t where t.l_smsid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_returnorigincode)) as c_taskcode, '0' as c_type,"
    " lengthb(trim(t.c_returnorigincode)) as l_leng"
    " from tsms_task t where t.l_smsid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_taskcode)) as c_taskcode, trim(t.c_type) as c_type,"
    " lengthb(trim(t.c_taskcode)) as l_leng"
    " from tsms_hallnode t where t.l_parent = ? and t.l_hallid = ? and t.c_isuse = '1'"
    ") c order by  l_leng desc";

// Hall id and node.
inline constexpr const char* kCurrentNode =
    "select upper(trim(t1.c_taskcode)) as c_taskcode, t1.l_parent, t1.c_type,"
    " nvl(t2.c_cutdistinguish,'1') as c_cutdistinguish from tsms_hallnode t1, tsms_task t2"
    " where t1.l_hallid =  ? and t1.l_serial =  ? and t1.l_hallid =  t2.l_smsid"
    " and t1.c_isuse  =  '1' and t2.c_isuse  =  '1'";

// The codes offered below the root, children before siblings; the hall's
// own code is not offered. Hall, hall, hall, current node, hall, parent
// node, hall.
inline constexpr const char* kNodeCandidates =
    "select  c_taskcode, c_type, l_leng from ("
    " select upper(trim(t.c_exitcode)) as c_taskcode, '0' as c_type,"
    " lengthb(trim(t.c_exitcode)) as l_leng, 1 as l_order"
    " from tsms_task t where t.l_smsid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_returncode)) as c_taskcode, '0' as c_type,"
    " lengthb(trim(t.c_returncode)) as l_leng, 1 as l_order"
    " from tsms_task t where t.l_smsid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_returnorigincode)) as c_taskcode, '0' as c_type,"
    " lengthb(trim(t.c_returnorigincode)) as l_leng, 1 as l_order"
    " from tsms_task t where t.l_smsid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_taskcode)) as c_taskcode, trim(t.c_type) as c_type,"
    " lengthb(trim(t.c_taskcode)) as l_leng, 1 as l_order"
    " from tsms_hallnode t where t.l_parent = ? and t.l_hallid = ? and t.c_isuse = '1'"
    " union all"
    " select upper(trim(t.c_taskcode)) as c_taskcode, trim(t.c_type) as c_type,"
    " lengthb(trim(t.c_taskcode)) as l_leng, 2 as l_order"
    " from tsms_hallnode t where t.l_parent = ? and t.l_hallid = ? and t.c_isuse = '1'"
    ") c order by l_order,l_leng desc";

// The platform's password mode. Nothing bound.
inline constexpr const char* kPasswordMode =
    "select t1.c_value from tsms_parameter t1 where t1.c_item = 'UpEncodePwdMode'";

}  // namespace veldar::router_sql
