-- What an Oracle gateway offers beyond the tables: the COL catalogue view and
-- to_date for the formats the module writes.
SET sql_mode = ORACLE;

SET @s = CONCAT('CREATE OR REPLACE VIEW COL AS SELECT UPPER(table_name) AS TNAME, UPPER(column_name) AS CNAME ',
                'FROM information_schema.columns WHERE table_schema = ''', DATABASE(), '''');
PREPARE st FROM @s;
EXECUTE st;
DEALLOCATE PREPARE st;

DELIMITER //
CREATE OR REPLACE FUNCTION to_date(p_text VARCHAR(100), p_format VARCHAR(100)) RETURN DATETIME AS
  v_format VARCHAR(100);
BEGIN
  v_format := LOWER(p_format);
  v_format := REPLACE(v_format, 'yyyy', '%Y');
  v_format := REPLACE(v_format, 'mm', '%m');
  v_format := REPLACE(v_format, 'dd', '%d');
  v_format := REPLACE(v_format, 'hh24', '%H');
  v_format := REPLACE(v_format, 'mi', '%i');
  v_format := REPLACE(v_format, 'ss', '%s');
  RETURN STR_TO_DATE(p_text, v_format);
END;
//
DELIMITER ;
