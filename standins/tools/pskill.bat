@"C:\program files\zorbel\pskill.exe"
