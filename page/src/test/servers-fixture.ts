import type { Server } from '../servers';

// A server entry as the back end sends it.
export function server(id: number, name: string, domain: string, speed = 0): Server {
  return { country_code: name.slice(0, 2), domain, id, is_running: false, name, port: 443, speed };
}

export const EXPIRY = (id: number, name = '31.12.2031') => server(id, name, 'example.com', -1);
