-- Gateway interface 1.0: the tables the channel module reads (with gateway_queue.sql).
SET sql_mode = ORACLE;

-- delivery reports: status "0" / "DELIVRD" means delivered; spno 'DONE' marks
-- a report the module has taken
CREATE TABLE tb_history (
  id      BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stime   DATETIME,
  phone   VARCHAR(4000),
  msg     VARCHAR(4000),
  status  VARCHAR(100),
  sid     VARCHAR(50),
  spno    VARCHAR(50)
) DEFAULT CHARSET gbk;

CREATE TABLE tb_control (
  id      BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
  stime   DATETIME,
  userid  VARCHAR(100),
  detail  VARCHAR(4000)
) DEFAULT CHARSET gbk;
