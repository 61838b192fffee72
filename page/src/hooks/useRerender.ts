import { useReducer } from 'react';

// Returns a stable function that makes the calling component render again.
export function useRerender(): () => void {
  return useReducer((n: number) => n + 1, 0)[1];
}
