import { useRef } from 'react';

const CLICKS = 10;

// Returns a click handler that calls onTenth on every tenth click, counting again from zero after it.
export function useTenClicks(onTenth: () => void): () => void {
  const count = useRef(0);
  return () => {
    count.current += 1;
    if (count.current < CLICKS) return;
    count.current = 0;
    onTenth();
  };
}
