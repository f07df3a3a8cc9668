// The same shape in Go.
package main

import (
	"fmt"
	"hash/fnv"
	"os"
)

func main() {
	if len(os.Args) < 2 {
		fmt.Fprintln(os.Stderr, "usage: tool FILE")
		os.Exit(2)
	}
	data, err := os.ReadFile(os.Args[1])
	if err != nil {
		fmt.Fprintln(os.Stderr, err)
		os.Exit(1)
	}
	h := fnv.New32a()
	h.Write(data)
	fmt.Printf("%s: %d bytes, checksum %08x\n", os.Args[1], len(data), h.Sum32())
}
