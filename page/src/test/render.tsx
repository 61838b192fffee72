import { render } from '@testing-library/react';
import type { ReactElement } from 'react';
import { MemoryRouter, Route, Routes } from 'react-router-dom';

// Renders a screen at its path, with a marker standing in for the other screens.
export function renderAt(path: string, screen: ReactElement) {
  return render(
    <MemoryRouter initialEntries={[path]} future={{ v7_startTransition: true, v7_relativeSplatPath: true }}>
      <Routes>
        <Route path={path} element={screen} />
        <Route path="*" element={<p>moved to another screen</p>} />
      </Routes>
    </MemoryRouter>,
  );
}
