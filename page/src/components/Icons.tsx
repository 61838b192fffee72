// Line icons drawn for this page on a 24-unit grid; they take the colour of the surrounding text.
import type { ReactNode } from 'react';

function Icon({ size = 24, children }: { size?: number; children: ReactNode }) {
  return (
    <svg
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export function LogoutIcon() {
  return (
    <Icon>
      <path d="M10 4H5v16h5" />
      <path d="M10 12h10M16 8l4 4-4 4" />
    </Icon>
  );
}

export function SpeedIcon() {
  return (
    <Icon>
      <path d="M3.5 17a9 9 0 1 1 17 0" />
      <path d="M12 15l4-6" />
      <circle cx="12" cy="15" r="1" />
    </Icon>
  );
}

export function RefreshIcon() {
  return (
    <Icon>
      <path d="M19 12a7 7 0 1 1-2.05-4.95" />
      <path d="M17 3v4.5h-4.5" />
    </Icon>
  );
}

export function WalletIcon({ size = 18 }: { size?: number }) {
  return (
    <Icon size={size}>
      <path d="M4 7h15v12H4z" />
      <path d="M4 7l11-3v3" />
      <path d="M15 12h4v3h-4z" />
    </Icon>
  );
}

export function HelpIcon({ size = 18 }: { size?: number }) {
  return (
    <Icon size={size}>
      <circle cx="12" cy="12" r="9" />
      <path d="M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.6.3-1 .8-1 1.5V14" />
      <path d="M12 17.5v.01" />
    </Icon>
  );
}

export function MessengerIcon() {
  return (
    <Icon size={28}>
      <path d="M21 4L3 11l6 2.5L11 20l3-4.5 4.5 3.5z" />
      <path d="M9 13.5L21 4" />
    </Icon>
  );
}

export function CommunityIcon() {
  return (
    <Icon size={28}>
      <circle cx="9" cy="8" r="3" />
      <path d="M3 20v-1a6 6 0 0 1 12 0v1" />
      <circle cx="17" cy="9" r="2.5" />
      <path d="M17 14a4.5 4.5 0 0 1 4.5 4.5V20" />
    </Icon>
  );
}

export function PowerIcon() {
  return (
    <Icon size={64}>
      <path d="M7.05 6.5a7.5 7.5 0 1 0 9.9 0" />
      <path d="M12 3v8" />
    </Icon>
  );
}
