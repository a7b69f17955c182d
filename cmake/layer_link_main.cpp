// The program that links one layer's library whole, with the layers below it:
// it links only when nothing in the layer calls a layer above.
int main() { return 0; }
