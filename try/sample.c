/* A sample to try BackSpace outdent on. Put the cursor on the first
   character of an indented line (or at the end of a line of blanks)
   and press BackSpace: the line goes back to the indentation of the
   nearest line above that starts further left, tabs and spaces copied
   from that line. Some lines here are indented with tabs, some with
   spaces, some with both, and a few are indented too far: try them.
   The setting that fills blank lines with the indentation: F11 in
   far2l's or FAR Manager's editor, "Dentaro outdent"; F9 in dentaro-try. */
#include <stdio.h>

struct queue {
        int head;
        int tail;
	int items[16];
};

static int drain(struct queue *q)
{
	int count = 0;
	while (q->head != q->tail) {
		int item = q->items[q->head];
		if (item < 0) {
			fprintf(stderr, "bad item %d\n", item);
			return -1;
			}
    	    	
		q->head = (q->head + 1) % 16;
                        count++;
	}
        
	return count;
}

int main(void)
{
    struct queue q = {0, 3, {4, 8, -1}};
    int drained = drain(&q);

            if (drained < 0)
        return 1;
    printf("%d items\n", drained);
    return 0;
}
