"""What ruvo-cluster shows on a terminal: the same escapes as ruvo-sig."""
import unittest

from ruvocluster.command import for_terminal


class ForTerminal(unittest.TestCase):
    def test_stray_bytes_and_controls_are_escaped_and_utf8_kept(self):
        cases = [
            (b"plain/path.exe\t1\t[A]\n", b"plain/path.exe\t1\t[A]\n"),
            (b"caf\xc3\xa9 \xe5\x8a\xa0", b"caf\xc3\xa9 \xe5\x8a\xa0"),
            (b"caf\xe9", b"caf\\xE9"),
            (b"\x1b[2Jx\x7f", b"\\x1B[2Jx\\x7F"),
            (b"\xc2\x9b1\x00", b"\\xC2\\x9B1\\x00"),
            (b"\xed\xb3\xa9", b"\\xED\\xB3\\xA9"),
        ]
        for given, shown in cases:
            self.assertEqual(for_terminal(given), shown, given)


if __name__ == "__main__":
    unittest.main()
