// implemented by its unit
