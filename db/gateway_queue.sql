-- The gateway queue the channel module writes into, the same in interfaces 1.0
-- and 1.3.
SET sql_mode = ORACLE;

CREATE TABLE tb_queue (
  id             BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  phone          VARCHAR(4000),
  msg            VARCHAR(4000),
  userid         VARCHAR(100),
  sid            VARCHAR(50),
  inserttime     DATETIME,
  fix_begintime  DATETIME,
  fix_endtime    DATETIME,
  Param2         VARCHAR(100)
) DEFAULT CHARSET gbk;
