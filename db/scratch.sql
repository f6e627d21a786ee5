-- A database of the stand for the database layer's own tests.
SET sql_mode = ORACLE;

CREATE TABLE t_text (
  id      INT NOT NULL PRIMARY KEY,
  c_text  VARCHAR(4000),
  l_num   BIGINT,
  d_when  DATETIME
) DEFAULT CHARSET gbk;

DELIMITER //
-- output values of several types, and NULL when asked
CREATE OR REPLACE PROCEDURE p_outputs(p_in IN VARCHAR, p_text OUT VARCHAR, p_num OUT INT, p_null OUT VARCHAR) AS
BEGIN
  p_text := CONCAT('<', p_in, '>');
  p_num := LENGTHB(p_in);
  p_null := NULL;
END;
//
-- a result set of the rows whose id is at least p_from
CREATE OR REPLACE PROCEDURE p_rows(p_from IN INT) AS
BEGIN
  SELECT id, c_text FROM t_text WHERE id >= p_from ORDER BY id;
END;
//
DELIMITER ;

DELIMITER //
-- the values it was given, as the server read them
CREATE OR REPLACE PROCEDURE p_echo(p_num IN BIGINT, p_when IN DATETIME, p_text IN VARCHAR, p_out OUT VARCHAR) AS
BEGIN
  p_out := CONCAT(NVL(CAST(p_num AS CHAR), 'null'), '|', NVL(DATE_FORMAT(p_when, '%Y-%m-%d %H:%i:%s'), 'null'), '|',
                  NVL(p_text, 'null'));
END;
//
DELIMITER ;

DELIMITER //
-- a row of t_text from input parameters alone
CREATE OR REPLACE PROCEDURE p_note(p_num IN BIGINT, p_when IN DATETIME, p_text IN VARCHAR) AS
BEGIN
  INSERT INTO t_text (id, c_text, d_when) VALUES (p_num, p_text, p_when);
END;
//
DELIMITER ;

DELIMITER //
-- a result set whose columns depend on what is asked
CREATE OR REPLACE PROCEDURE p_shape(p_shape IN INT) AS
BEGIN
  IF p_shape = 1 THEN
    SELECT 'a1' AS c_a, 'b1' AS c_b;
  ELSIF p_shape = 2 THEN
    SELECT 'c2' AS c_c, 'b2' AS c_b;
  ELSE
    SELECT 'a3' AS c_a, 'b3' AS c_b, 'c3' AS c_c;
  END IF;
END;
//
-- refuses the call in the server's own words, as a platform procedure may
CREATE OR REPLACE PROCEDURE p_refuse() AS
BEGIN
  SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = '处理失败：测试';
END;
//
DELIMITER ;
