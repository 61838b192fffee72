import type { ReactNode } from 'react';

// A box centred over a half-transparent black layer.
export function Overlay({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="overlay">
      <div className="box" role="dialog" aria-label={label}>
        {children}
      </div>
    </div>
  );
}

// A box with a text and a "Close" button.
export function TextBox({ label, text, onClose }: { label: string; text: string; onClose: () => void }) {
  return (
    <Overlay label={label}>
      <p>{text}</p>
      <button type="button" onClick={onClose}>
        Close
      </button>
    </Overlay>
  );
}
